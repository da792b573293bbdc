' Constant operators fold in 32 bits, right operand first, the result modulo 65536.
A VAR WORD
Y VAR WORD
A = 100 * 1000
A = 7 / 0
A = 1 << 33
A = 2 * 3 + Y
' A constant only the assembler knows is never folded: its bare name, kind letter C.
E CON EXT
A = E + 1
