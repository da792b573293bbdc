' options: -whole
' Every section of the output: DEFINEs, RAM (model, variables, packed bits, aliases,
' constants), EEPROM and DATA, the macro and library INCLUDE lines, then the code.
DEFINE OSC 4
DEFINE NOTE  two blanks kept
W VAR WORD
B VAR BYTE BANK1
F VAR BIT
G VAR BIT
ARR VAR BYTE[4]
HI VAR W.HIGHBYTE
E3 VAR ARR[3]
K CON 10
KS CON 5 SYSTEM
EEPROM 2, [1, 2, 3]
tbl DATA @16, 5, WORD 300
W = B + K
IF F THEN
    ARR[1] = KS
ELSE
    G = 1
ENDIF
