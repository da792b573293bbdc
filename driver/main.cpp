// The qlx console program (being written): options, compile entry, assembler run.
int main() { return 0; }
