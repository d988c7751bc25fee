// A program of ours carrying the version note, linked as the release programs are.
int main() { return 0; }
