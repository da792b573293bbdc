' The checks of the command actions on their variables, labels and lists.
A VAR BYTE
B VAR BYTE[4]
I VAR BYTE
FLAG VAR BIT
X VAR WORD
V VAR BYTE
SWAP A, B(I)
SWAP A, B(2)
SWAP A, 5
RANDOM B(I)
RANDOM X
PEEK 5, 7
BUTTON 0, 0, 255, 0, FLAG, 1, pressed
BUTTON 0, 0, 255, 0, A, 1, pressed
BUTTON 0, 0, 255, 0, A, 1, nowhere
LOOKDOWN2 X, >= [10, 20], V
LOOKDOWN2 X, [10, 20], V
LOOKDOWN2 X, < [10], V
LOOKUP I, [,3], V
LOOKUP I, [1,,3], V
BRANCH I, [pressed,,pressed]
SERIN 1, 2, 100, pressed, A
SERIN 1, 2, X, pressed, A
SERIN 1, 2, X+0, pressed, A
SERIN 1, 2, 100, nowhere, A
SEROUT 1, 2, ["Hi", 13]
SERIN 1, 2, ["ok"], #A, B(I)
pressed:
