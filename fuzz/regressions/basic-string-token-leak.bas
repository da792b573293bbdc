
p
op"p
p
E E
p
"aE 
E p
""Lp
p
"aE
p
"aE E
p
"aE 
E p
""Lp
p
aE
p
"aE