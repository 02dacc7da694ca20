// Owner of a precompiled header that the tests share; it only has to compile and link.
int main() {
    return 0;
}
