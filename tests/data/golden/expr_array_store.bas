' The index is computed first, then the value, then the store into the element.
ARR VAR WORD[10]
I VAR WORD
X VAR WORD
Y VAR WORD
ARR[I + 1] = X * Y
' A constant index makes a plain variable with an offset.
ARR[3] = X
