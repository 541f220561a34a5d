#pragma once
// The Personal Data page of a patient's data window as its document sees it. The
// document works without one (no window, or the batch runner).

struct PersonalData;

class PersonalDataPage {
public:
    // Pulls the page's controls with validation and copies them into data. False when
    // the validation failed: the page has told the user, and data is left as it was.
    virtual bool TakePersonalData(PersonalData& data) = 0;
    // Shows data again, as when the page was first set up.
    virtual void RefreshPersonalData(const PersonalData& data) = 0;

protected:
    ~PersonalDataPage() = default;
};
