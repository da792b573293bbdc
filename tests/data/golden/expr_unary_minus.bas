' An operation of one operand is not simple, but its result still goes straight to A.
A VAR WORD
B VAR WORD
A = -B
A = -3
