// Options of the sanitizer build (LEDGER_SANITIZE), built into every executable so that the
// program, each test and the listing of the tests behave alike without environment variables.
// Any variable the user sets (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) still overrides them.
#if defined(__SANITIZE_ADDRESS__)

extern "C" {

const char *__asan_default_options()
{
    return "abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1:detect_odr_violation=0";
}

const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Memory the libraries below the program keep for the life of the process (fonts, the platform
// plugin, the graphics stack); the program's own leaks are still reported.
const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Core.so\n"
           "leak:libQt6Widgets.so\n"
           "leak:libcups.so\n";
}

}

#endif
