/* Spherical-harmonic demo: projects a synthetic sky onto order-8 coefficients
 * and prints the reconstruction error. */
#ifndef ZYLR_EXAMPLES_SH_DEMO_H
#define ZYLR_EXAMPLES_SH_DEMO_H

void ShDemo(void);

#endif
