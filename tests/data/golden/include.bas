' The included file's statements compile in place; its messages carry its name and line.
X VAR BYTE
X = 1
INCLUDE "INCPART.BAS"
X = Y
GOTO nowhere
INCLUDE "NOSUCH.BAS"
