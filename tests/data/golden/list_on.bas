' Without source comments on the command line, LIST ON turns them on from its statement on.
X VAR BYTE
X = 1
LIST ON
X = 2
