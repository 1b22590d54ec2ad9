/* kshift: converts Korean text between 8-bit KS C 5601 (EUC-KR) and
 * ISO-2022-KR, in the convention of iconv(3). See kshift(3). */
#ifndef KSHIFT_H
#define KSHIFT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A converter: one text at a time, in one direction. */
typedef struct kshift kshift_t;

#define KSHIFT_ENCODE 0 /* EUC-KR in, ISO-2022-KR out */
#define KSHIFT_DECODE 1 /* ISO-2022-KR in, EUC-KR out */

/* A converter at the start of a text, or NULL with errno EINVAL for an
 * unknown direction, ENOMEM when memory is short. */
kshift_t* kshift_open(int direction);

/* Converts from *inbuf (*inleft bytes) into *outbuf (*outleft bytes of
 * room), advancing all four. Returns 0 once all the input is taken and all
 * the output delivered; (size_t)-1 with errno E2BIG when the room ran out
 * first (output made but not delivered waits for the next call), EINVAL
 * for a null argument, ENOMEM when memory is short. A null inbuf or *inbuf
 * ends the text: what was held back and the closing SI come out, and the
 * converter is then at the start of a new text. */
size_t kshift_convert(kshift_t* cd, char** inbuf, size_t* inleft, char** outbuf, size_t* outleft);

/* Frees the converter: 0, or -1 with errno EINVAL for NULL. */
int kshift_close(kshift_t* cd);

/* The library's version, such as "1.0.0". */
const char* kshift_version(void);

#ifdef __cplusplus
}
#endif

#endif
