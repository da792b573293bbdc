' Blocks closed by the wrong statement, or never closed.
I VAR WORD
J VAR WORD
FOR I = 1 TO 2
NEXT J
ELSE
WEND
REPEAT
WHILE I < 3
    IF I = 1 THEN
