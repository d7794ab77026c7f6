// Built with the programs' flags and never run: it makes a call whose size the compiler
// can't know, which _FORTIFY_SOURCE replaces with its checked form, __memcpy_chk, and the
// hardening test looks for that symbol. The programs make no such call of their own, so
// they alone would show nothing either way.
#include <cstring>

int main(int argc, char** argv)
{
    char buffer[16] = {};
    std::memcpy(buffer, argv[0], static_cast<std::size_t>(argc));
    return buffer[0];
}
