#pragma once
// How a chamber's contraction grows with its filling (Frank-Starling): the active wall
// stress kChem CCa is multiplied by
//     phi(V) = x^n exp(n (1 - x) / 5),  x = V / Vref,  phi = 0 for V <= 0,
// so that phi(Vref) = 1 and d ln phi / d ln V = n (1 - x / 5): the stress rises with the
// volume up to 5 Vref and falls gently beyond (the descending limb). n = 0 is the wall
// law without it, which the chamber then computes exactly as before.
//
// One function out of line for every code path, so that all of them compute the same
// factor to the bit.

double LengthActivation(double V, double n, double Vref);
