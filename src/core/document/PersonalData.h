#pragma once
// The patient's personal data as the document keeps and the file stores them: 8-bit
// text, the age too (its field admits digits only).

#include "Archive.h"

#include <string>

struct PersonalData {
    std::string AddressLine1; // "Address :", three lines
    std::string AddressLine2;
    std::string AddressLine3;
    std::string Comments;            // "Comments :"
    ArchiveTime DateOfInvestigation; // "Date of Investigation :"
    std::string PatientId;           // "ID :"
    std::string InsuranceCompany;    // "Insurance Company :"
    std::string FirstName;           // "First Name :"
    std::string LastName;            // "Last Name :"
    std::string Age;                 // "Age :"

    friend bool operator==(const PersonalData&, const PersonalData&) = default;
};
