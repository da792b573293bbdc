' ASM blocks keep their text; REM takes the rest of its line.
X VAR BYTE
ASM
    movlw 5 ; x: "y"
ENDASM
X = 1
@ nop ; kept
REM X = 2 : "ignored"
ENDASM
GET 1, 2
LIBRARY "OTHER"
