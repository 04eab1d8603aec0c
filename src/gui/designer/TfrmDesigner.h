#pragma once

#include "core/Result.h"
#include "core/designer/TemplateDocument.h"
#include "core/report/ReportDocument.h"
#include "core/report/ReportModel.h"

#include <QMainWindow>

#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QTimer;
class QTreeView;

namespace lanshi {

struct AppContext;
struct StoredReceipt;
class DesignScene;
class DesignView;
class PropertyDelegate;
class PropertyModel;
class StructureModel;

/// "模板设计器": a window of its own (not modal) in which a receipt template is laid out on its
/// paper at true size: objects placed, moved, sized and lined up by mouse and keys, their
/// properties set in the panel on the right, bands added and sized, the paper and margins set,
/// every change undone and redone; a double click on a text opens its text window, on a picture
/// the choice of a picture file to embed. 保存 writes the template back to the file it came from; the
/// window asks before changes are lost. A file that does not exist opens as an empty A4
/// report (saved there on 保存); a file that cannot be read opens nothing and cannot be
/// overwritten from here.
///
/// The shell opens it on a template file (from the templates window); it deletes itself when
/// closed and tells the other windows through the signal hub when a template was saved.
class TfrmDesigner final : public QMainWindow {
    Q_OBJECT
public:
    TfrmDesigner(AppContext& context, const QString& templateFile, QWidget* parent = nullptr);
    ~TfrmDesigner() override;

    const QString& templateFile() const { return m_file; }
    /// Changed since opened or last saved.
    bool isModified() const;
    /// The template as it stands in the window.
    const designer::TemplateDocument& document() const { return *m_document; }
    /// The step of Ctrl/Shift+arrow, mm.
    double nudgeStepMm() const;

public slots:
    /// Writes the template to its file; false (and the reason shown) when it could not.
    bool actSaveClick();
    void actPreviewClick();
    void actCutClick();
    void actCopyClick();
    void actPasteClick();
    void actDeleteClick();
    void actSelectAllClick();
    void actRemoveBandClick();
    void actBringToFrontClick();
    void actSendToBackClick();
    void actFitPageClick();
    void actFitWidthClick();
    void actZoom100Click();
    /// "最宽内容检查" on or off: while on, the template is laid out with the widest receipt after
    /// every change and the objects whose text does not fit are outlined in red.
    void actWidestCheckClick(bool on);
    void actPreviewWidestClick();
    /// "试打": the frames and corner crosses of the fields, to lay over a pre-printed form.
    void actTestPrintClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildActions();
    /// 套打: the scanned form under the page, its calibration, moving the whole page.
    void buildFormActions();
    void buildMenus();
    void buildToolBars();
    void buildPanel();
    void showStructure();
    void chooseFromStructure();
    QAction* action(const char* name, const QString& text, const QString& tip = {});
    void updateActions();
    void showProperties();
    void showHint(const QString& text);
    void nudge(int stepsX, int stepsY, bool resize);
    void insertObject(report::ObjectKind kind);
    void addBand(report::BandKind kind);
    designer::BandRef pasteBand() const;
    void openTextEditor(designer::ObjectRef ref);
    void choosePicture(designer::ObjectRef ref);
    void askSaveThenClose();
    void chooseBackdrop();
    void startCalibration();
    void finishCalibration(QPointF first, QPointF second);
    void askShiftAll();
    void updateFontNotice();
    QSizeF paperSize() const;
    /// The template as it stands, laid out with the receipt, the print settings and the copy
    /// names of the settings file, as printing lays it out.
    Result<report::ReportDocument> layoutWith(const StoredReceipt& receipt) const;
    /// Tells a failure in the status bar and in a box (after the event).
    void showFailure(const Failure& failure);
    void showPreview(report::ReportDocument document, const QString& title);
    void runWidestCheck();

    AppContext& m_context;
    QString m_file;
    QString m_name;
    bool m_canSave = true;
    bool m_closeConfirmed = false;
    bool m_askPending = false;
    bool m_fitted = false;
    designer::TemplateDocument* m_document = nullptr;
    DesignScene* m_scene = nullptr;
    DesignView* m_view = nullptr;
    PropertyModel* m_properties = nullptr;
    PropertyDelegate* m_delegate = nullptr;
    QTreeView* m_tvProperties = nullptr;
    QLabel* m_lblProperties = nullptr;
    /// The right side: the page's structure above the properties.
    QWidget* m_panel = nullptr;
    StructureModel* m_structure = nullptr;
    QTreeView* m_tvStructure = nullptr;
    /// The tree's selection is being made to show the page's (its signals are not choices), or
    /// a choice made in the tree is being handed to the page (the tree is not scrolled).
    bool m_showingStructure = false;
    bool m_choosingFromStructure = false;
    QLabel* m_lblPointer = nullptr;
    QLabel* m_lblZoom = nullptr;
    QLabel* m_lblFonts = nullptr;
    QComboBox* m_cbNudgeStep = nullptr;
    QDoubleSpinBox* m_edtGridStep = nullptr;
    QComboBox* m_cbPage = nullptr;
    QActionGroup* m_insertGroup = nullptr;
    QAction* m_actWidestCheck = nullptr;
    QTimer* m_widestTimer = nullptr; ///< one check per turn of the event loop, however many edits
    /// What the panel shows: its rows are only replaced when this changes, never while one of
    /// its editors is handing in a value that changed the page.
    struct PanelTarget {
        QList<designer::ObjectRef> objects;
        designer::BandRef band;
        int page = -1;
        int kind = -1;
        bool operator==(const PanelTarget&) const = default;
    };
    PanelTarget m_panelTarget;
    QList<QAction*> m_selectionActions; ///< need one chosen object
    QList<QAction*> m_twoActions;       ///< need two
};

} // namespace lanshi
