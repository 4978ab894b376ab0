#include <cstdio>

int main(int, char **)
{
    std::fputs("courtdump: this program is not available in this build yet.\n", stderr);
    return 2;
}
