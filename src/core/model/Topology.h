#pragma once
// The fixed numbering of the circulation: twenty compartments and twenty-five
// connections, addressed everywhere by index in this order.

#include <array>
#include <cstdint>

inline constexpr int kCompartmentCount = 20;
inline constexpr int kConnectionCount = 25;
inline constexpr int kInertialCount = 8;
inline constexpr int kValveCount = 4;
inline constexpr int kElasticSlotCount = 14;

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

// The inertial connections, whose flows are integrated; their position in this list is
// the row of the flow increments kF.
inline constexpr std::array<int, kInertialCount> kInertialConnections = {1,  2,  7,  8,
                                                                         12, 15, 16, 24};

// Slot of a compartment in the C and VU arrays, or -1 where it has none.
inline constexpr std::array<int, kCompartmentCount> kElasticSlot = {
    -1, -1, 0, 1, 2, 3, -1, -1, 4, 5, 6, 7, 8, 9, 10, 11, -1, 12, 13, -1};

// Long names shown by lists and pickers.
extern const std::array<const char*, kCompartmentCount> CompartmentNames;
extern const std::array<const char*, kConnectionCount> ConnectionNames;

// Short names, as the value files write them in their header lines.
extern const std::array<const char*, kCompartmentCount> CompartmentShortNames;
extern const std::array<const char*, kConnectionCount> ConnectionShortNames;
