// LeakSanitizer's suppressions for the toolkit's test programs, read by LSan at exit.
// Cairo's toy font faces and fontconfig's parsed configuration are caches that live as long as
// the process (cairo keeps recently used faces, fontconfig its config); they are not ours and
// not per editor. Leaks of our own objects, cairo contexts and surfaces included, carry no
// fontconfig frame and stay reported.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
