/* A line of Korean through kshift(3) and back, by a program built against
 * the installed library. Prints "kshift VERSION: ok", or what went wrong. */
#include <stdio.h>
#include <string.h>

#include <kshift.h>

static const char euckr[] = "kshift \xC7\xD1\xB1\xDB\n";
static const char iso2022kr[] = "\x1B$)C\nkshift \x0EGQ1[\x0F\n";

/* The whole text in one call and its end in another; the size of the
 * output, or (size_t)-1. */
static size_t convert(int direction, const char* text, char* out, size_t size) {
    kshift_t* cd = kshift_open(direction);
    char* in = (char*)text;
    char* to = out;
    size_t inleft = strlen(text), outleft = size;
    if (cd == NULL) return (size_t)-1;
    if (kshift_convert(cd, &in, &inleft, &to, &outleft) != 0 ||
        kshift_convert(cd, NULL, NULL, &to, &outleft) != 0) {
        kshift_close(cd);
        return (size_t)-1;
    }
    if (kshift_close(cd) != 0) return (size_t)-1;
    return (size_t)(to - out);
}

int main(void) {
    char encoded[64], decoded[64];
    size_t n = convert(KSHIFT_ENCODE, euckr, encoded, sizeof encoded - 1);
    if (n != strlen(iso2022kr) || memcmp(encoded, iso2022kr, n) != 0) {
        puts("encoding differs");
        return 1;
    }
    encoded[n] = '\0';
    n = convert(KSHIFT_DECODE, encoded, decoded, sizeof decoded);
    if (n != strlen(euckr) || memcmp(decoded, euckr, n) != 0) {
        puts("decoding differs");
        return 1;
    }
    /* The header's version is the library's. */
    char version[32];
    snprintf(version, sizeof version, "%d.%d.%d", KSHIFT_VERSION_MAJOR, KSHIFT_VERSION_MINOR,
             KSHIFT_VERSION_PATCH);
    if (strcmp(version, kshift_version()) != 0) {
        printf("the header is of %s, the library %s\n", version, kshift_version());
        return 1;
    }
    printf("kshift %s: ok\n", kshift_version());
    return 0;
}
