' Every redefinition is reported once, in Pass 1.
X VAR BYTE
X VAR WORD
K CON 1
K CON 2
SYMBOL S = 3
SYMBOL S = 4
loop:
loop:
X = K + S
