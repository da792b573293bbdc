' options: -c
' LIST OFF and LIST ON act from their statement on, in both passes: the program ends with
' LIST OFF, and still its first statements show their source lines.
X VAR BYTE
X = 1
LIST OFF
X = 2
K CON 3
LIST ON
X = 3
LIST OFF
X = 4
