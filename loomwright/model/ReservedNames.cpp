/*
 * Builds the lists of names that generated C code cannot use freely, each paired with a phrase
 * that tells a message what holds the name. Most names are kept in space-separated strings, which
 * are split into words and wrapped in the phrase. Macro names that follow a regular pattern are
 * put together in nested loops instead. Every public function builds a new list on each call, and
 * nothing is shared but constant tables. A name can occur more than once with different phrases,
 * so the order of entries matters to whoever takes the first match.
 */
#include "model/ReservedNames.h"

#include <sstream>

namespace reservedNames {
namespace {

// Splits at white space of any length. A table string that goes on over several literals therefore
// needs a space at each joint, or two names would fuse into one.
std::vector<std::string> words(const char* text)
{
    std::istringstream in(text);
    std::vector<std::string> list;
    for (std::string word; in >> word;)
        list.push_back(word);
    return list;
}

// Adds to the end and leaves earlier entries in place, so calls can be chained on one list. With
// "the macro " before and " of C" after, the name X yields "the macro X of C".
void append(std::vector<Reserved>& list, const char* names, const std::string& before,
            const std::string& after)
{
    for (const std::string& name : words(names))
        list.push_back({name, before + name + after});
}

// The keywords of C, up to its latest edition; the dialect's own follow.
const char* const cKeywords =
    "auto break case char const continue default do double else enum extern float for goto if "
    "inline int long register restrict return short signed sizeof static struct switch typedef "
    "union unsigned void volatile while alignas alignof bool constexpr false nullptr "
    "static_assert thread_local true typeof typeof_unqual";
// `typeof` is in both keyword tables; since the C table is appended first, its phrase comes first
// in the result.
const char* const gnuKeywords =
    "asm __asm __asm__ typeof __typeof __typeof__ __attribute __attribute__ __extension__ "
    "__inline __inline__ __restrict __restrict__ __volatile __volatile__ __const __const__ "
    "__signed __signed__ __label__ __alignof __alignof__ __real __real__ __imag __imag__ "
    "__complex __complex__ __thread __auto_type __int128 __builtin_va_arg __builtin_offsetof "
    "__builtin_types_compatible_p _Alignas _Alignof _Atomic _Bool _Complex _Generic _Imaginary "
    "_Noreturn _Static_assert _Thread_local _BitInt _Decimal32 _Decimal64 _Decimal128";

// gcc: linux and unix on Linux, i386 on 32-bit x86; MinGW: WIN32, WINNT and, on
// 64 bits, WIN64. clang predefines the same on these platforms and none on macOS.
const char* const predefinedMacros = "linux unix i386 WIN32 WIN64 WINNT";

// One row of the table below. The header is written without angle brackets, which libraryMacros
// adds, and the macros are separated by spaces for words().
struct LibraryHeader
{
    const char* header;
    const char* macros;
};

// <stddef.h> first: it is where NULL belongs, though several headers define it.
const LibraryHeader libraryHeaders[] = {
    {"stddef.h", "NULL offsetof"},
    {"assert.h", "assert static_assert NDEBUG"},
    {"complex.h", "complex imaginary I CMPLX CMPLXF CMPLXL"},
    {"errno.h",
     "errno EDOM EILSEQ ERANGE EPERM ENOENT ESRCH EINTR EIO ENXIO E2BIG ENOEXEC EBADF ECHILD "
     "EAGAIN ENOMEM EACCES EFAULT EBUSY EEXIST EXDEV ENODEV ENOTDIR EISDIR EINVAL ENFILE EMFILE "
     "ENOTTY ETXTBSY EFBIG ENOSPC ESPIPE EROFS EMLINK EPIPE EDEADLK ENAMETOOLONG ENOLCK ENOSYS "
     "ENOTEMPTY ELOOP EWOULDBLOCK ENOMSG EIDRM ENOSTR ENODATA ETIME ENOSR ENOLINK EPROTO "
     "EBADMSG EOVERFLOW ENOTSOCK EDESTADDRREQ EMSGSIZE EPROTOTYPE ENOPROTOOPT EPROTONOSUPPORT "
     "EOPNOTSUPP ENOTSUP EAFNOSUPPORT EADDRINUSE EADDRNOTAVAIL ENETDOWN ENETUNREACH ENETRESET "
     "ECONNABORTED ECONNRESET ENOBUFS EISCONN ENOTCONN ETIMEDOUT ECONNREFUSED EHOSTUNREACH "
     "EALREADY EINPROGRESS ESTALE EDQUOT ECANCELED EOWNERDEAD ENOTRECOVERABLE"},
    {"fenv.h",
     "FE_DIVBYZERO FE_INEXACT FE_INVALID FE_OVERFLOW FE_UNDERFLOW FE_ALL_EXCEPT FE_DOWNWARD "
     "FE_TONEAREST FE_TOWARDZERO FE_UPWARD FE_DFL_ENV"},
    {"float.h", "FLT_RADIX FLT_ROUNDS FLT_EVAL_METHOD DECIMAL_DIG"},
    {"iso646.h", "and and_eq bitand bitor compl not not_eq or or_eq xor xor_eq"},
    {"limits.h",
     "CHAR_BIT SCHAR_MIN SCHAR_MAX UCHAR_MAX CHAR_MIN CHAR_MAX MB_LEN_MAX SHRT_MIN SHRT_MAX "
     "USHRT_MAX INT_MIN INT_MAX UINT_MAX LONG_MIN LONG_MAX ULONG_MAX LLONG_MIN LLONG_MAX ULLONG_MAX"},
    {"locale.h", "LC_ALL LC_COLLATE LC_CTYPE LC_MONETARY LC_NUMERIC LC_TIME NULL"},
    {"math.h",
     "HUGE_VAL HUGE_VALF HUGE_VALL INFINITY NAN FP_INFINITE FP_NAN FP_NORMAL FP_SUBNORMAL FP_ZERO "
     "FP_FAST_FMA FP_FAST_FMAF FP_FAST_FMAL FP_ILOGB0 FP_ILOGBNAN MATH_ERRNO MATH_ERREXCEPT "
     "math_errhandling fpclassify isfinite isinf isnan isnormal signbit isgreater "
     "isgreaterequal isless islessequal islessgreater isunordered"},
    {"setjmp.h", "setjmp"},
    {"signal.h",
     "SIG_DFL SIG_ERR SIG_IGN SIGABRT SIGFPE SIGILL SIGINT SIGSEGV SIGTERM SIGHUP SIGQUIT SIGTRAP "
     "SIGKILL SIGBUS SIGSYS SIGPIPE SIGALRM SIGURG SIGSTOP SIGTSTP SIGCONT SIGCHLD SIGTTIN "
     "SIGTTOU SIGXCPU SIGXFSZ SIGVTALRM SIGPROF SIGUSR1 SIGUSR2"},
    {"stdalign.h", "alignas alignof"},
    {"stdarg.h", "va_arg va_copy va_end va_start"},
    {"stdatomic.h",
     "ATOMIC_BOOL_LOCK_FREE ATOMIC_CHAR_LOCK_FREE ATOMIC_CHAR16_T_LOCK_FREE "
     "ATOMIC_CHAR32_T_LOCK_FREE ATOMIC_WCHAR_T_LOCK_FREE ATOMIC_SHORT_LOCK_FREE "
     "ATOMIC_INT_LOCK_FREE ATOMIC_LONG_LOCK_FREE ATOMIC_LLONG_LOCK_FREE ATOMIC_POINTER_LOCK_FREE "
     "ATOMIC_FLAG_INIT ATOMIC_VAR_INIT kill_dependency"},
    {"stdbool.h", "bool true false"},
    {"stdint.h",
     "INTPTR_MIN INTPTR_MAX UINTPTR_MAX INTMAX_MIN INTMAX_MAX UINTMAX_MAX PTRDIFF_MIN PTRDIFF_MAX "
     "SIG_ATOMIC_MIN SIG_ATOMIC_MAX SIZE_MAX WCHAR_MIN WCHAR_MAX WINT_MIN WINT_MAX INTMAX_C "
     "UINTMAX_C"},
    {"stdio.h",
     "BUFSIZ EOF FILENAME_MAX FOPEN_MAX L_tmpnam NULL SEEK_CUR SEEK_END SEEK_SET TMP_MAX stderr "
     "stdin stdout"},
    {"stdlib.h", "EXIT_FAILURE EXIT_SUCCESS MB_CUR_MAX NULL RAND_MAX"},
    {"stdnoreturn.h", "noreturn"},
    {"threads.h", "ONCE_FLAG_INIT TSS_DTOR_ITERATIONS thread_local"},
    {"time.h", "CLOCKS_PER_SEC TIME_UTC NULL"},
    {"wchar.h", "WCHAR_MIN WCHAR_MAX WEOF NULL"},
};

// The families of macros that a header defines for each of its widths and kinds.
void appendMacroFamilies(std::vector<Reserved>& list)
{
    // Three types times twelve limits give 36 names, from FLT_MANT_DIG to LDBL_HAS_SUBNORM. Macros
    // without a type of their own, such as FLT_RADIX, are in the table instead.
    for (const char* type : {"FLT", "DBL", "LDBL"})
        for (const char* limit : {"MANT_DIG", "DIG", "MIN_EXP", "MIN_10_EXP", "MAX_EXP", "MAX_10_EXP",
                                  "MAX", "EPSILON", "MIN", "TRUE_MIN", "DECIMAL_DIG", "HAS_SUBNORM"}) {
            const std::string name = std::string(type) + "_" + limit;
            list.push_back({name, "the macro " + name + " of the C library's <float.h>"});
        }
    for (const char* width : {"8", "16", "32", "64"}) {
        // The empty kind stands for the exact-width types: width 8 gives INT8, INT_LEAST8 and
        // INT_FAST8 as stems.
        for (const char* kind : {"", "_LEAST", "_FAST"}) {
            const std::string signedName = std::string("INT") + kind + width;
            // There are three limits and not four, as an unsigned type has no _MIN macro:
            // INT8_MIN, INT8_MAX and UINT8_MAX.
            for (const std::string& name :
                 {signedName + "_MIN", signedName + "_MAX", "U" + signedName + "_MAX"})
                list.push_back({name, "the macro " + name + " of the C library's <stdint.h>"});
            for (const char* conversion : {"d", "i", "o", "u", "x", "X"}) {
                for (const char* family : {"PRI", "SCN"}) {
                    // The C library has no SCN macro for an upper-case X, so six conversions give
                    // eleven names. The strings are built because == on two char pointers would
                    // compare addresses.
                    if (std::string(family) == "SCN" && std::string(conversion) == "X")
                        continue;
                    // The format macros have no underscore before the kind, so kind + 1 skips it:
                    // PRI, d, "_LEAST" and 8 give PRIdLEAST8. The test of *kind keeps the empty
                    // kind from being read past its end.
                    const std::string name =
                        std::string(family) + conversion + (*kind ? std::string(kind + 1) : "") + width;
                    list.push_back({name, "the macro " + name + " of the C library's <inttypes.h>"});
                }
            }
        }
        // The constant macros exist once for each width, as INT8_C and UINT8_C, so they stand
        // outside the loop over the kinds.
        for (const std::string& name : {std::string("INT") + width + "_C", std::string("UINT") + width + "_C"})
            list.push_back({name, "the macro " + name + " of the C library's <stdint.h>"});
    }
    // The MAX and PTR forms have no width or kind and need a loop of their own. It adds 22 names,
    // such as PRIdMAX and SCNxPTR, again without SCNX.
    for (const char* conversion : {"d", "i", "o", "u", "x", "X"})
        for (const char* family : {"PRI", "SCN"})
            for (const char* width : {"MAX", "PTR"}) {
                if (std::string(family) == "SCN" && std::string(conversion) == "X")
                    continue;
                const std::string name = std::string(family) + conversion + width;
                list.push_back({name, "the macro " + name + " of the C library's <inttypes.h>"});
            }
}

} // namespace

std::vector<Reserved> keywords()
{
    std::vector<Reserved> list;
    append(list, cKeywords, "the keyword ", " of C");
    append(list, gnuKeywords, "the keyword ", " of GNU C");
    return list;
}

std::vector<Reserved> compilerMacros()
{
    std::vector<Reserved> list;
    append(list, predefinedMacros, "the macro ", " that the compiler predefines");
    return list;
}

std::vector<Reserved> libraryMacros()
{
    std::vector<Reserved> list;
    // Entries follow the order of the table, so NULL is first listed under <stddef.h> and later
    // again under <stdio.h> and others. The generated families come last.
    for (const LibraryHeader& header : libraryHeaders)
        append(list, header.macros, "the macro ", " of the C library's <" + std::string(header.header) + ">");
    appendMacroFamilies(list);
    return list;
}

} // namespace reservedNames
