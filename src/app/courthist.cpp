#include <cstdio>

int main(int, char **)
{
    std::fputs("courthist: this program is not available in this build yet.\n", stderr);
    return 2;
}
