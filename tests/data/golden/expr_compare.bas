' A comparison's value is a byte flag.
A VAR BYTE
B VAR WORD
D VAR WORD
A = B < D
