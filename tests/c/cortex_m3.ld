/* The MPS2 AN385 board as QEMU models it: a Cortex-M3 with 4 MB of RAM at
   0 (the image, its data and bss in place) and 4 MB at 0x20000000 (the
   stack). */
MEMORY {
    CODE (rwx) : ORIGIN = 0x00000000, LENGTH = 0x400000
    RAM (rwx)  : ORIGIN = 0x20000000, LENGTH = 0x400000
}

SECTIONS {
    .text : {
        KEEP(*(.vectors))
        *(.text*)
        *(.rodata*)
    } > CODE
    .data : { *(.data*) } > CODE
    .bss (NOLOAD) : {
        _bss_start = .;
        *(.bss*)
        *(COMMON)
        _bss_end = .;
    } > CODE
    _stack_top = ORIGIN(RAM) + 0x10000;
}
