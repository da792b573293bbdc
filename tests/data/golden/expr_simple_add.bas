' An operation of two leaves writes straight into the target: no temporary.
A VAR WORD
B VAR WORD
A = B + 1
