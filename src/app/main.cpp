#include <cstdio>

int main(int argc, char* argv[])
{
    (void)argc;
    (void)argv;
    std::printf("granary %s\n", GRANARY_VERSION);
    return 0;
}
