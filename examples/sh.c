/* Spherical harmonics: a state for order 6, the basis at one direction, then
 * a function on the sphere projected onto its coefficients (forward
 * transform) and rebuilt from them at the same points (inverse transform). */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "zylr.h"

enum { L = 6, NCOEF = (L + 1) * (L + 1), N = 4000 };

static int Ok(Status s, const char* what) {
  if (s != StatusOk) fprintf(stderr, "%s failed: status %d\n", what, (int)s);
  return s == StatusOk;
}

/* A smooth lobe around +z: what we project. */
static double Lobe(double z) { return z > 0 ? z * z : 0.0; }

int main(void) {
  int32_t size = 0;
  SHState* state = NULL;
  float* pts = malloc(sizeof(float) * 5 * N); /* x, y, z, samples, values */
  float clm[NCOEF] = {0}, basis[NCOEF];
  int ok = pts != NULL && Ok(zylrSHGetSize_32f(L, SHDirect, &size), "zylrSHGetSize_32f");
  ok = ok && (state = malloc((size_t)size)) != NULL;
  ok = ok && Ok(zylrSHInit_32f(state, L, SHDirect), "zylrSHInit_32f");
  if (ok) {
    float *x = pts, *y = pts + N, *z = pts + 2 * N, *samples = pts + 3 * N, *values = pts + 4 * N;
    /* Basis functions at +z: Y_l^0 only, at index l^2 + l. */
    const float ux = 0, uy = 0, uz = 1;
    ok = Ok(zylrSH_32f(&ux, &uy, &uz, 1, basis, L, state), "zylrSH_32f");
    if (ok) printf("Y_0^0(+z) = %.6f, Y_1^0(+z) = %.6f\n", basis[0], basis[2]);

    /* N points spread evenly (a Fibonacci spiral), each standing for 4 pi / N
     * of the sphere: the weight goes into the sample, the coefficients start
     * at zero and the forward transform adds sample * basis point by point. */
    const double pi = 3.14159265358979323846, golden = pi * (3.0 - sqrt(5.0));
    for (int i = 0; i < N; ++i) {
      const double zi = 1.0 - (2.0 * i + 1.0) / N, r = sqrt(1.0 - zi * zi);
      x[i] = (float)(r * cos(golden * i));
      y[i] = (float)(r * sin(golden * i));
      z[i] = (float)zi;
      samples[i] = (float)(Lobe(zi) * 4.0 * pi / N);
    }
    ok = ok && Ok(zylrSHTFwd_32f_C1I(x, y, z, samples, N, clm, L, state), "zylrSHTFwd_32f_C1I");
    ok = ok && Ok(zylrSHTInv_32f_C1(clm, L, x, y, z, values, N, state), "zylrSHTInv_32f_C1");
    double worst = 0;
    for (int i = 0; ok && i < N; ++i) {
      const double e = fabs(values[i] - Lobe(z[i]));
      worst = e > worst ? e : worst;
    }
    if (ok) printf("%d coefficients, c_0^0 = %.5f, largest error of the rebuilt lobe %.4f\n",
                   NCOEF, clm[0], worst);
  }
  free(state);
  free(pts);
  return ok ? 0 : 1;
}
