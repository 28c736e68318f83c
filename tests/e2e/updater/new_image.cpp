// Stands in for the installed new version in the updater's whole-program tests: it notes that it
// was started, as what and with which arguments, in the file ZQ_TEST_NEW_IMAGE_MARKER names.
// The test marks a copy of it as an AppImage and publishes that as the release's package.

#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    const char* marker = std::getenv("ZQ_TEST_NEW_IMAGE_MARKER");
    if (!marker) return 2;
    std::ofstream out(marker);
    out << "started as the new image:";
    for (int i = 0; i < argc; ++i) out << ' ' << argv[i];
    out << '\n';
    return out ? 0 : 1;
}
