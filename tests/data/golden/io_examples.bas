' Formatted I/O: items with modifiers, strings, WAIT groups, pins with a flow pin, parity
' labels, timeouts and pace.
X VAR WORD
A VAR BYTE[16]
P CON 1
F CON 2
M CON 84
LCDOUT DEC4 X
LCDOUT SDEC X
LCDOUT "Hi"
LCDOUT DEC X, DEC2 X
SEROUT2 P, M, [X]
SEROUT2 P\F, M, [X]
SEROUT2 P, M, 100, [X]
SEROUT2 P\F, M, 5, 100, tout, [X]
SEROUT2 P\F, M, 100, tout, [X]
SERIN2 P, M, perr, [DEC X]
SERIN2 P\F, M, 100, tout, [X]
SERIN2 P\F, M, perr, 100, tout, [DEC X]
SERIN2 P, M, [WAIT("AB"), X]
SERIN2 P, M, [STR A\10\13]
DEBUG #X
DEBUG "X=", DEC X, 13
DEBUGIN [WAIT("AB"), X]
HSERIN perr, 500, tout, [X]
OWOUT P, M, [HEX X]
OWIN P, M, [X], tout
perr:
tout:
