' A move writes the value's kind letter, then the target's.
A VAR BYTE
B VAR WORD
A = B
A = 300
A = 5
B = A
