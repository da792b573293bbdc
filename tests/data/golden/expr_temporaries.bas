' Each parenthesized operation keeps its result in a temporary; the product goes to A.
A VAR WORD
B VAR WORD
D VAR WORD
E VAR WORD
F VAR WORD
A = (B + D) * (E + F)
' A chain of operations reuses one temporary.
A = (B + D) * E - F
