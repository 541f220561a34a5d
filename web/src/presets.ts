// The graph presets of a lesson, as the desktop's View > "Graph Presets" has them, and the
// quantities the worker samples for them (all presets' at once, so a switch is instant).

import type { Channel } from './protocol';

export const kType = { Time: 0, P: 1, V: 2, F: 3 } as const;
export const kCompartment = { RA: 0, RV: 1, LA: 6, LV: 7, Ao: 8 } as const;
export const kConnection = { RA_RV: 0, RV_Pa: 1, LA_LV: 6, LV_Ao: 7 } as const;

// The sampled channels; a curve names its x and y channel by position here (-1: time).
export const kChannels: Channel[] = [
  [kType.P, kCompartment.Ao],
  [kType.P, kCompartment.LV],
  [kType.P, kCompartment.LA],
  [kType.V, kCompartment.LV],
  [kType.V, kCompartment.RV],
  [kType.P, kCompartment.RV],
  [kType.F, kConnection.RA_RV],
  [kType.F, kConnection.RV_Pa],
  [kType.F, kConnection.LA_LV],
  [kType.F, kConnection.LV_Ao],
];

export interface CurveSpec {
  x: number; // channel, -1 for time
  y: number;
  label: string;
  color: string;
}

export interface Preset {
  id: string;
  name: string;
  xType: number;
  yType: number;
  curves: CurveSpec[];
}

export const kPresets: Preset[] = [
  {
    id: 'wiggers',
    name: 'Pressures (Wiggers Diagram)',
    xType: kType.Time,
    yType: kType.P,
    curves: [
      { x: -1, y: 0, label: 'Aorta', color: '#d62728' },
      { x: -1, y: 1, label: 'Left Ventricle', color: '#1f5fbf' },
      { x: -1, y: 2, label: 'Left Atrium', color: '#2ca02c' },
    ],
  },
  {
    id: 'lv-loop',
    name: 'Left Ventricle PV Loop',
    xType: kType.V,
    yType: kType.P,
    curves: [{ x: 3, y: 1, label: 'Left Ventricle', color: '#1f5fbf' }],
  },
  {
    id: 'rv-loop',
    name: 'Right Ventricle PV Loop',
    xType: kType.V,
    yType: kType.P,
    curves: [{ x: 4, y: 5, label: 'Right Ventricle', color: '#9467bd' }],
  },
  {
    id: 'valve-flows',
    name: 'Valve Flows',
    xType: kType.Time,
    yType: kType.F,
    curves: [
      { x: -1, y: 6, label: 'Tricuspid (RA->RV)', color: '#9467bd' },
      { x: -1, y: 7, label: 'Pulmonary (RV->P.Artery)', color: '#8c564b' },
      { x: -1, y: 8, label: 'Mitral (LA->LV)', color: '#2ca02c' },
      { x: -1, y: 9, label: 'Aortic (LV->Aorta)', color: '#d62728' },
    ],
  },
];
