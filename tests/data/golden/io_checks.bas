' The checks of the formatted I/O actions.
X VAR WORD
I VAR BYTE
A VAR BYTE[16]
P CON 1
F CON 2
M CON 84
SEROUT2 P, M, 100, tout, [X]
SEROUT2 P\F, M, 100, , [X]
SERIN2 P, M, [STR A(I)\10]
SERIN2 P, M, [WAITSTR A(I)]
SERIN2 P, M, [STR A]
DEBUGIN tout, [X]
HSERIN [FOO X]
SERIN2 P, M, nowhere, [X]
tout:
