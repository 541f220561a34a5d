#pragma once
// A window that shows a document, and the info bar of the main frame it lives in, as the
// document sees them.

class CPacientDoc;
class WindowTarget;

// The info bar: one per main frame; it outlives every document.
class DocumentInfoBar {
public:
    // Where the worker posts the cycle messages.
    virtual WindowTarget& CycleTarget() = 0;
    // The document whose lists the bar shows, or null.
    virtual const CPacientDoc* ShownDocument() const = 0;
    // Shows the lists of doc, or none.
    virtual void SetDocument(CPacientDoc* doc) = 0;

protected:
    ~DocumentInfoBar() = default;
};

class DocumentView {
public:
    // The info bar of the main frame that holds this view's window, or null.
    virtual DocumentInfoBar* FrameInfoBar() = 0;

protected:
    ~DocumentView() = default;
};
