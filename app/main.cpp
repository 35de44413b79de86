// Entry point of the benchmark program.
int main() { return 0; }
