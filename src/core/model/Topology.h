#pragma once
// The fixed numbering of the circulation: twenty compartments and twenty-five
// connections, and the slots of the parameter arrays. Arrays are indexed in this order;
// code names the ids below instead of writing their numbers.

#include <array>
#include <cstdint>

inline constexpr int kCompartmentCount = 20;
inline constexpr int kConnectionCount = 25;
inline constexpr int kInertialCount = 8;
inline constexpr int kValveCount = 4;
inline constexpr int kElasticSlotCount = 14;
// The heart chambers and vessels (compartments 0 to 13), whose volumes the model means to
// keep positive; the devices' compartments after them are the devices' bookkeeping.
inline constexpr int kPhysiologicalCompartments = 14;

namespace compartment {
inline constexpr int RA = 0;
inline constexpr int RV = 1;
inline constexpr int Pa = 2;
inline constexpr int Paa = 3;
inline constexpr int Pc = 4;
inline constexpr int PV = 5;
inline constexpr int LA = 6;
inline constexpr int LV = 7;
inline constexpr int Ao = 8;
inline constexpr int Saa = 9;
inline constexpr int Sc = 10;
inline constexpr int Sv = 11;
inline constexpr int Haa = 12;
inline constexpr int Hv = 13;
inline constexpr int IRP = 14;
inline constexpr int ORP = 15;
inline constexpr int RP = 16;
inline constexpr int Kidney = 17;
inline constexpr int SaaSvShunt = 18;
inline constexpr int DialysisPump = 19;
} // namespace compartment

// Connections, named after the compartments they join (ConnectionShortNames); positive
// flow runs from the first to the second.
namespace connection {
inline constexpr int RA_RV = 0; // the tricuspid valve
inline constexpr int RV_Pa = 1; // the pulmonary valve and the right outflow tract
inline constexpr int Pa_Paa = 2;
inline constexpr int Paa_Pc = 3;
inline constexpr int Pc_PV = 4;
inline constexpr int PV_LA = 5;
inline constexpr int LA_LV = 6; // the mitral valve
inline constexpr int LV_Ao = 7; // the aortic valve and the left outflow tract
inline constexpr int Ao_Saa = 8;
inline constexpr int Saa_Sc = 9;
inline constexpr int Sc_Sv = 10;
inline constexpr int Sv_RA = 11;
inline constexpr int Ao_Haa = 12;
inline constexpr int Haa_Hv = 13;
inline constexpr int Hv_Sv = 14;
inline constexpr int LV_IRP = 15; // the rotary pump's inflow cannula (drawn from LA)
inline constexpr int ORP_Ao = 16; // its outflow cannula
inline constexpr int IRP_RP = 17; // through the pump
inline constexpr int RP_ORP = 18; // through the pump
inline constexpr int Saa_Kidney = 19;
inline constexpr int Kidney_Sv = 20;
inline constexpr int Saa_SaaSvShunt = 21;
inline constexpr int SaaSvShunt_Sv = 22;
inline constexpr int Saa_DialysisPump = 23;
inline constexpr int DialysisPump_Sv = 24; // the dialysis pump's return cannula
} // namespace connection

// The arrays of ModelParameters are indexed by slot. Where a slot differs from the
// number of its compartment or connection it has a name here, in a namespace named
// after its array.

// Slots of C and VU: the compartments with an elastic wall of their own.
namespace elastic {
inline constexpr int Pa = 0;
inline constexpr int Paa = 1;
inline constexpr int Pc = 2;
inline constexpr int PV = 3;
inline constexpr int Ao = 4;
inline constexpr int Saa = 5;
inline constexpr int Sc = 6;
inline constexpr int Sv = 7;
inline constexpr int Haa = 8;
inline constexpr int Hv = 9;
inline constexpr int IRP = 10;
inline constexpr int ORP = 11;
inline constexpr int Kidney = 12;
inline constexpr int SaaSvShunt = 13;
} // namespace elastic

// Slots of R: connections 0 to 16 sit at their own number; the pump's two (17, 18) have
// no resistance, so the six after them sit two slots down.
namespace resistance {
inline constexpr int Saa_Kidney = 17;
inline constexpr int Kidney_Sv = 18;
inline constexpr int Saa_SaaSvShunt = 19;
inline constexpr int SaaSvShunt_Sv = 20;
inline constexpr int Saa_DialysisPump = 21;
inline constexpr int DialysisPump_Sv = 22;
} // namespace resistance

// Slots of L, and rows of the flow increments: the inertial connections, whose flows
// are integrated.
namespace inertial {
inline constexpr int RV_Pa = 0;
inline constexpr int Pa_Paa = 1;
inline constexpr int LV_Ao = 2;
inline constexpr int Ao_Saa = 3;
inline constexpr int Ao_Haa = 4;
inline constexpr int LV_IRP = 5;
inline constexpr int ORP_Ao = 6;
inline constexpr int DialysisPump_Sv = 7;
} // namespace inertial

// The connection of each inertial slot.
inline constexpr std::array<int, kInertialCount> kInertialConnections = {
    connection::RV_Pa,  connection::Pa_Paa, connection::LV_Ao,  connection::Ao_Saa,
    connection::Ao_Haa, connection::LV_IRP, connection::ORP_Ao, connection::DialysisPump_Sv};

// Slots of FlowArea: the cannulas.
namespace cannula {
inline constexpr int LV_IRP = 0;
inline constexpr int ORP_Ao = 1;
inline constexpr int DialysisPump_Sv = 2;
} // namespace cannula

// Slots of ValveTime, Incompetence, ValveOpen and ValveDirection: the heart's valves,
// named after their connection.
namespace valve {
inline constexpr int RA_RV = 0;
inline constexpr int RV_Pa = 1;
inline constexpr int LA_LV = 2;
inline constexpr int LV_Ao = 3;
} // namespace valve

// Slots of InertiaCoef: the outflow tracts; and of ViscosityCoef: the two great
// arteries, Pa and Ao.
namespace outflow {
inline constexpr int RV_Pa = 0;
inline constexpr int LV_Ao = 1;
} // namespace outflow
namespace viscous {
inline constexpr int Pa = 0;
inline constexpr int Ao = 1;
} // namespace viscous

// Slots of Activate: the devices.
namespace device {
inline constexpr int RotationPump = 0;
inline constexpr int SaaSvShunt = 1;
inline constexpr int Dialysis = 2;
} // namespace device

// Index of each chamber in the model's Chambers (the order of ChamberType).
namespace chamber {
inline constexpr int RA = 0;
inline constexpr int RV = 1;
inline constexpr int LA = 2;
inline constexpr int LV = 3;
} // namespace chamber

// Slot of a compartment in the C and VU arrays, or -1 where it has none.
inline constexpr std::array<int, kCompartmentCount> kElasticSlot = {-1,
                                                                    -1,
                                                                    elastic::Pa,
                                                                    elastic::Paa,
                                                                    elastic::Pc,
                                                                    elastic::PV,
                                                                    -1,
                                                                    -1,
                                                                    elastic::Ao,
                                                                    elastic::Saa,
                                                                    elastic::Sc,
                                                                    elastic::Sv,
                                                                    elastic::Haa,
                                                                    elastic::Hv,
                                                                    elastic::IRP,
                                                                    elastic::ORP,
                                                                    -1,
                                                                    elastic::Kidney,
                                                                    elastic::SaaSvShunt,
                                                                    -1};

// Long names shown by lists and pickers.
extern const std::array<const char*, kCompartmentCount> CompartmentNames;
extern const std::array<const char*, kConnectionCount> ConnectionNames;

// Short names, as the value files write them in their header lines.
extern const std::array<const char*, kCompartmentCount> CompartmentShortNames;
extern const std::array<const char*, kConnectionCount> ConnectionShortNames;
