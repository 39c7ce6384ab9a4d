// Fixed-depth search over a fixed list of positions (stub).
int main() { return 0; }
