' Inline assembler beside BASIC: a byte swap and a bit count written in ASM..ENDASM, a one-line
' @ instruction, and BASIC reading what the assembler left; the PIC18 names its rotate rrcf.
DEFINE OSC 4

Value    VAR BYTE
Swapped  VAR BYTE
Bits     VAR BYTE
Work     VAR BYTE
Loops    VAR BYTE
Result   VAR WORD

Value = $A5
Swapped = 0
Bits = 0

ASM
    movf    _Value, W
    movwf   _Work
    swapf   _Work, F
    movf    _Work, W
    movwf   _Swapped
    movlw   8
    movwf   _Loops
CountBits
ENDASM
#IF __PROCESSOR__ >= "18"
@   rrcf    _Work, F           ; the PIC18's rotate through carry
#ELSE
@   rrf     _Work, F
#ENDIF
ASM
    btfsc   STATUS, C
    incf    _Bits, F
    decfsz  _Loops, F
    goto    CountBits
ENDASM

@ nop
Result = Swapped * 4 + Bits
Done:
    END
