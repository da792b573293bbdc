' Included by include.bas.
Y VAR BYTE
Y = 2
GOTO inner
