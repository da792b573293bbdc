' Block IF: the condition is inverted into a jump to the ELSE part.
A VAR WORD
B VAR WORD
FLAG VAR BIT
IF A = B THEN
    HIGH 1
ELSE
    LOW 1
ENDIF
IF FLAG THEN
    HIGH 2
ENDIF
IF NOT FLAG THEN
    HIGH 3
ENDIF
IF A + B THEN
    HIGH 4
ENDIF
' A one-line IF is a block IF with its own ENDIF.
IF A > 1 THEN HIGH 5 : LOW 6
' IF ... THEN label jumps when the condition holds.
IF A > 5 THEN DONE
IF FLAG THEN DONE
DONE:
