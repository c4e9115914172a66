/* Spherical harmonics: project a synthetic sky (a gradient from horizon to
 * zenith plus a sun lobe) onto order-8 coefficients with a quadrature grid,
 * reconstruct it at other points and report the error. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "sh_demo.h"
#include "zylr.h"

#define SH_ORDER 8
#define SH_COEFS ((SH_ORDER + 1) * (SH_ORDER + 1))
#define N_THETA 24 /* Gauss-Legendre nodes in cos(theta) */
#define N_PHI 48   /* uniform in phi */

static const double kPi = 3.14159265358979323846;

/* Radiance of the sky in direction (x, y, z). */
static double Sky(double x, double y, double z) {
  const double sx = 0.48, sy = 0.36, sz = 0.8; /* unit vector towards the sun */
  const double c = x * sx + y * sy + z * sz;
  const double gradient = 0.4 + 0.6 * (0.5 + 0.5 * z);
  const double sun = c > 0 ? 4.0 * pow(c, 8.0) : 0.0;
  return gradient + sun;
}

/* Gauss-Legendre nodes and weights on [-1, 1], by Newton's method on P_n. */
static void GaussLegendre(int n, double* nodes, double* weights) {
  for (int i = 0; i < n; ++i) {
    double t = cos(kPi * (i + 0.75) / (n + 0.5)), dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = t;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * t * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (t * p1 - p0) / (t * t - 1.0);
      const double step = p1 / dp;
      t -= step;
      if (fabs(step) < 1e-15) break;
    }
    nodes[i] = t;
    weights[i] = 2.0 / ((1.0 - t * t) * dp * dp);
  }
}

/* Projects the sky, reconstructs it between the grid points and prints the
 * error; x, y, z, samples and values hold N_THETA * N_PHI floats. */
static void ProjectAndReconstruct(float* x, float* y, float* z, float* samples, float* values,
                                  const SHState* state) {
  const int n = N_THETA * N_PHI;
  double nodes[N_THETA], weights[N_THETA];
  float clm[SH_COEFS] = {0};

  /* Samples on the grid, each weighted by its share of the sphere. */
  GaussLegendre(N_THETA, nodes, weights);
  for (int a = 0; a < N_THETA; ++a)
    for (int b = 0; b < N_PHI; ++b) {
      const int i = a * N_PHI + b;
      const double ct = nodes[a], st = sqrt(1.0 - ct * ct), phi = 2 * kPi * (b + 0.5) / N_PHI;
      x[i] = (float)(st * cos(phi));
      y[i] = (float)(st * sin(phi));
      z[i] = (float)ct;
      samples[i] = (float)(Sky(x[i], y[i], z[i]) * weights[a] * 2 * kPi / N_PHI);
    }
  zylrSHTFwd_32f_C1I(x, y, z, samples, n, clm, SH_ORDER, state);

  /* Reconstruct halfway between the grid columns and compare. */
  for (int i = 0; i < n; ++i) {
    const double phi = atan2(y[i], x[i]) + kPi / N_PHI, r = sqrt(1.0 - (double)z[i] * z[i]);
    x[i] = (float)(r * cos(phi));
    y[i] = (float)(r * sin(phi));
  }
  zylrSHTInv_32f_C1(clm, SH_ORDER, x, y, z, values, n, state);
  double worst = 0, sumSq = 0, sumRef = 0;
  for (int i = 0; i < n; ++i) {
    const double ref = Sky(x[i], y[i], z[i]), e = fabs(values[i] - ref);
    worst = e > worst ? e : worst;
    sumSq += e * e;
    sumRef += ref * ref;
  }
  printf("spherical harmonics: sky projected onto %d coefficients (order %d), "
         "DC term %.4f\n", SH_COEFS, SH_ORDER, clm[0]);
  printf("  reconstruction at %d points: largest error %.4f, relative RMS error %.4f\n", n,
         worst, sqrt(sumSq / sumRef));
}

void ShDemo(void) {
  const size_t bytes = sizeof(float) * N_THETA * N_PHI;
  float* x = malloc(bytes);
  float* y = malloc(bytes);
  float* z = malloc(bytes);
  float* samples = malloc(bytes);
  float* values = malloc(bytes);
  int32_t size = 0;
  SHState* state = NULL;

  if (zylrSHGetSize_32f(SH_ORDER, SHRecurrent, &size) == StatusOk) state = malloc((size_t)size);
  if (x && y && z && samples && values && state &&
      zylrSHInit_32f(state, SH_ORDER, SHRecurrent) == StatusOk)
    ProjectAndReconstruct(x, y, z, samples, values, state);
  else
    printf("spherical harmonics: out of memory\n");

  free(state);
  free(values);
  free(samples);
  free(z);
  free(y);
  free(x);
}
