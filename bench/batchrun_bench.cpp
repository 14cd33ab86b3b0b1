// Exits at once with status 0, which main returns implicitly, measuring nothing.
int main() {}
