/*
 * Maps localisation keys to fixed English texts held in one static table, and fills the markers in
 * such texts with strings the caller gives. localized() is a plain lookup in that table.
 * localizedFormat() calls it and then rewrites the text it gets in one left-to-right pass, putting
 * the arguments in for the markers and turning "%%" into one percent sign. The table is built on
 * first use and never changed afterwards, so later calls only read it.
 */
#include "platform/Localization.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane::platform {

namespace {

// English texts, one per key.
const std::unordered_map<std::string_view, std::string_view>& table() {
    // A function-local static, so the map is built once, on the first call, with the
    // initialization guarded by the language. Keys and texts are views into string literals and
    // stay valid for the whole run. If a key were listed twice, the map would keep its first text.
    // Braced markers such as "{0}" are not handled by localizedFormat and pass through it as plain
    // text.
    static const std::unordered_map<std::string_view, std::string_view> texts{
        // Application shell
        {"ApplicationKind.None", "None"},
        {"ApplicationKind.PowerPoint", "PowerPoint"},
        {"ApplicationKind.Keynote", "Keynote"},
        {"ApplicationThemeKind.System", "System"},
        {"ApplicationThemeKind.Light", "Light"},
        {"ApplicationThemeKind.Dark", "Dark"},
        {"Global.OK", "OK"},
        {"Global.Loading", "Loading…"},
        {"Sider.Settings.Title", "Settings"},
        {"ToolKind.DesignTools", "Design Tools"},
        {"ToolKind.ExportImages", "Export Slides as Images"},
        {"ToolKind.ExportImagePresentation", "Export an Image Presentation"},
        {"ToolKind.JoinImages", "Join Slides into One Image"},
        {"Shell.Placeholder", "%@ will appear here."},
        {"Shell.Menu", "Main Menu"},
        {"Shell.Help", "Help"},
        {"Shell.Pin", "Keep on Top"},
        {"Shell.Settings", "Settings…"},
        {"Shell.Quit", "Quit"},
        {"Global.Appearance", "Appearance"},
        {"Global.Other", "Other"},
        {"Global.ShowLog", "Show Log File"},
        {"Library.Integration", "Integration"},
        {"Library.Redo", "Reload"},
        {"Sidebar.Tools", "Tools"},
        {"JoinImages.Check", "Check"},
        {"Workspace.AddressNotOpened", "The address could not be opened"},
        {"Workspace.AddressNotOpenedMessage",
         "No program on this system opened it. To open it yourself, copy the address:\n%@"},
        {"Workspace.FileNotOpened", "The file could not be opened"},
        {"Workspace.FileNotShown", "The file could not be shown in its folder"},
        {"Workspace.FileNotOpenedMessage",
         "No program on this system opened it. To open it yourself, copy its path:\n%@"},
        {"Settings.NotSaved", "Your settings could not be saved"},
        {"Settings.NotSavedMessage",
         "Changes to the settings last only until Orvane quits. The log file tells why:\n%@"},

        // Host automation
        {"AppleScriptError.Compile", "The script could not be compiled."},
        {"AppleScriptError.Execute", "The script failed while it ran."},
        {"Dialog.SupportTwoInteractiveProgram", "Orvane works with PowerPoint or Keynote"},
        {"Dialog.NeedSetInteractiveProgram",
         "Choose the presentation program you use in the settings."},
        {"Dialog.SetInteractiveProgramButton", "Open Settings"},
        {"Dialog.Cancel", "Cancel"},
        {"Dialog.NeedInteractiveProgram", "This needs %@"},
        {"Dialog.NotInstalled", "%@ is not installed"},
        {"Dialog.CannotOpen", " so the file cannot be opened"},
        {"Dialog.SetDefaultInteractiveProgram",
         "Choose another presentation program in the settings"},
        {"Dialog.DownloadDirectly", " or get %@ from the App Store."},
        {"Dialog.DownloadButton", "Get %@"},
        {"Dialog.DownloadResourcesToLocal", "Save to This Computer"},
        {"Dialog.IfYouNeedOpenDirectly",
         "No presentation program is chosen. Save the file where you like, or choose a program "
         "in the settings to open files directly."},
        {"Dialog.DownloadWithoutReminding", "Save without asking next time"},
        {"Dialog.ChooseSaveWhere", "Choose Where to Save"},
        {"Dialog.Confirm", "Save"},
        {"Dialog.SaveFailed", "The file could not be saved as %@."},
        {"Dialog.NoScriptRunner", "No presentation program can be used on this system"},
        {"Dialog.NoScriptRunnerMessage",
         "The tools work with PowerPoint or Keynote on macOS. This system cannot drive a "
         "presentation program."},

        // Interface components

        // Web bridge

        // Web bridge: browser windows

        // Service client
        {"Global.Error.Title", "Something went wrong"},
        {"Global.NetWorkError",
         "The content service cannot be reached. Check your network connection and try again."},

        // Design tools: arrangement scripts and bridge handlers

        // Design tools: panel
        {"DesignTools.Alignment", "Alignment"},
        {"DesignTools.Size", "Size"},
        {"DesignTools.Selection", "Selection"},
        {"DesignTools.Rotation", "Rotation"},
        {"DesignTools.Dock", "Dock"},
        {"DesignTools.AlignLeft", "Align Left"},
        {"DesignTools.AlignCenter", "Align Center"},
        {"DesignTools.AlignRight", "Align Right"},
        {"DesignTools.AlignTop", "Align Top"},
        {"DesignTools.AlignMiddle", "Align Middle"},
        {"DesignTools.AlignBottom", "Align Bottom"},
        {"DesignTools.DistributeHorizontal", "Distribute Horizontally"},
        {"DesignTools.DistributeVertical", "Distribute Vertically"},
        {"DesignTools.AlignToSlide", "Relative to the Slide (click for the selected objects)"},
        {"DesignTools.AlignToObjects", "Relative to the Selected Objects (click for the slide)"},
        {"DesignTools.ResizeSameHeight", "Same Height (right-click: keep proportions)"},
        {"DesignTools.ResizeSameWidth", "Same Width (right-click: keep proportions)"},
        {"DesignTools.ResizeSameSize", "Same Size (right-click: keep proportions)"},
        {"DesignTools.ResizeSameLeft", "Stretch to the Left Edge (right-click: keep proportions)"},
        {"DesignTools.ResizeSameRight",
         "Stretch to the Right Edge (right-click: keep proportions)"},
        {"DesignTools.ResizeSameTop", "Stretch to the Top Edge (right-click: keep proportions)"},
        {"DesignTools.ResizeSameBottom",
         "Stretch to the Bottom Edge (right-click: keep proportions)"},
        {"DesignTools.ExchangePosition", "Exchange Position and Size"},
        {"DesignTools.Group", "Group"},
        {"DesignTools.Ungroup", "Ungroup"},
        {"DesignTools.ArrangeBringToFront", "Bring to Front"},
        {"DesignTools.ArrangeBringForward", "Bring Forward"},
        {"DesignTools.ArrangeSendToBack", "Send to Back"},
        {"DesignTools.ArrangeSendBackward", "Send Backward"},
        {"DesignTools.RotateLeft", "Rotate Left 90°"},
        {"DesignTools.RotateRight", "Rotate Right 90°"},
        {"DesignTools.FlipHorizontal", "Flip Horizontally"},
        {"DesignTools.FlipVertical", "Flip Vertically"},
        {"DesignTools.DockLeft", "Dock Each to the Right of the Previous"},
        {"DesignTools.DockRight", "Dock Each to the Left of the Previous"},
        {"DesignTools.DockTop", "Dock Each Below the Previous"},
        {"DesignTools.DockBottom", "Dock Each Above the Previous"},

        // Slide image tools: host export
        {"SlideRangeKind.AllSlides", "All Slides"},
        {"SlideRangeKind.SelectedSlides", "Selected Slides"},
        {"SlideRangeKind.ArraySlides", "Slide Numbers"},

        // Slide image tools: slide range and export tools
        {"SlideRangeSelector.Header", "Slides"},
        {"SlideRangeSelector.SlideRangeArrayStringWatermark", "For example 1,3,5-8"},
        {"SlideRangeSelector.IncludingHiddenSlides", "Include hidden slides"},
        {"ExportImages.ImageWidthHeader", "Image Width (Pixels)"},
        {"ExportOpenFolder", "Show in folder when done"},
        {"Export", "Export"},
        {"Global.SelectADirectory", "Choose a Folder"},
        {"Global.SaveAsTo", "Save As"},
        {"Global.PowerPoint.PresentationMissing", "Open a presentation first."},
        {"Global.PowerPoint.SlideMissing", "None of the chosen slides is in the presentation."},
        {"JoinImages.ExportPPTToPDF", "Exporting the slides…"},
        {"JoinImages.ExportPDFToImage", "Making the images…"},
        {"ExportImages.Failed",
         "The slides could not be saved as images. Check that the folder can be written to and "
         "try again."},
        {"ExportImagePresentation.Failed",
         "The image presentation could not be saved. Check that the place can be written to and "
         "try again."},

        // Slide image tools: join settings, layout and watermarks
        {"WatermarkSettingKind.None", "None"},
        {"WatermarkSettingKind.Pattern", "Text"},
        {"WatermarkSettingKind.Image", "Picture"},
        {"JoinImages.DefaultWatermark", "Orvane"},
        {"JoinImages.IgnoreAddImage",
         "{0} file(s) were not added. A watermark picture must be a PNG or JPEG image of at most "
         "{1}."},
        {"JoinImages.CopyImageFailed",
         "{0} picture(s) could not be copied into the watermark folder and were not added."},
        {"Global.ChoiceFile", "Choose Pictures"},

        // Slide image tools: join view model and pages
        {"loading", "Loading…"},
        {"JoinImages.CreateJoinImages", "Joining the slides into one image…"},
        {"JoinImages.CheckEnvironment", "Checking the presentation…"},
        {"JoinImages.ErrorMaxsize",
         "The joined image would be larger than 65,500 pixels on a side, the most a JPEG image "
         "can have. Choose a smaller width, more columns or fewer slides."},
        {"JoinImages.ErrorMinsize",
         "The slides would be less than one pixel wide or high in the joined image. Choose a "
         "larger width, fewer columns or a smaller inner margin."},
        {"JoinImages.WriteFailed", "The joined image could not be written."},
        {"JoinImages.ExportFailed",
         "The slides could not be turned into images, so nothing was written."},
        {"JoinImages.PreviewFailed",
         "The slides could not be turned into images, so there is no preview."},
        {"Global.PowerPoint.SlideSizeGetFail", "The slide size of the presentation cannot be read."},
        {"JoinImages.IncludeHeaderPage", "Header"},
        {"JoinImages.IncludeFooterPage", "Footer"},
        {"JoinImages.FillWithBlankPage", "White empty cells"},
        {"JoinImages.ImageWidthHeader", "Width"},
        {"JoinImages.HorizontalCountHeader", "Columns"},
        {"JoinImages.OuterMarginHeader", "Outer margin"},
        {"JoinImages.InnerMarginHeader", "Inner margin"},
        {"JoinImages.Background", "Background"},
        {"JoinImages.Preview", "Preview"},
        {"JoinImages.WatermarkKind", "Watermark"},
        {"JoinImages.WatermarkContent", "Text"},
        {"JoinImages.WatermarkFont", "Font"},
        {"JoinImages.WatermarkFontSize", "Size"},
        {"JoinImages.WatermarkFontColor", "Fill"},
        {"JoinImages.WatermarkBorderColor", "Border"},
        {"JoinImages.WatermarkOpacity", "Opacity"},
        {"JoinImages.WatermarkRotation", "Rotation"},
        {"JoinImages.WatermarkMargin", "Spacing"},
        {"JoinImages.WatermarkSize", "Size"},
        {"JoinImages.WatermarkImage", "Watermark pictures"},
        {"JoinImages.WatermarkAddImage", "Add"},
        {"JoinImages.WatermarkKindSettings", "%@ Watermark Settings"},
        {"JoinImages.UseWatermarkImage", "Use This Picture"},
        {"JoinImages.DeleteWatermarkImage", "Delete Picture"},
        {"Stepper.Increment", "Increase"},
        {"Stepper.Decrement", "Decrease"},
    };
    return texts;
}

}  // namespace

std::string localized(std::string_view key) {
    const auto found = table().find(key);
    // Both branches are string_views, so the conditional has one type. The chosen text is copied
    // into the returned string, which never refers into the table.
    return std::string(found == table().end() ? key : found->second);
}

// Works byte by byte. UTF-8 texts such as "…" or "°" pass through intact, because no byte of a
// multibyte character equals '%'. The arguments are copied into a vector only so that a positional
// marker can index them.
std::string localizedFormat(std::string_view key, std::initializer_list<std::string_view> arguments) {
    const std::string format = localized(key);
    const std::vector<std::string_view> values(arguments);
    std::string result;
    // The index the next plain marker takes. Plain markers always advance it. A positional marker
    // advances it only when it names exactly that index.
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A '%' that is the last byte has nothing after it to form a marker, so it is copied as
        // text, like every byte that is not '%'.
        if (format[i] != '%' || i + 1 >= format.size()) {
            result += format[i];
            continue;
        }
        std::size_t j = i + 1;
        std::size_t index = next;
        // Positional marker: %2$@
        std::size_t digits = j;
        while (digits < format.size() && format[digits] >= '0' && format[digits] <= '9') {
            ++digits;
        }
        if (digits > j && digits < format.size() && format[digits] == '$') {
            // The number is one-based in the text and zero-based in values.
            index = static_cast<std::size_t>(std::stoul(format.substr(j, digits - j))) - 1;
            j = digits + 1;
        }
        // "%@", "%d" and "%ld" are all replaced by the argument string as given, with no numeric
        // formatting. compare() with j equal to the text's length compares an empty piece and
        // fails, so a trailing "%2$" is not a marker.
        if (format.compare(j, 1, "@") == 0 || format.compare(j, 1, "d") == 0) {
            j += 1;
        } else if (format.compare(j, 2, "ld") == 0) {
            j += 2;
        } else if (format.compare(j, 1, "%") == 0) {
            // "%%" gives one '%'. Setting i to the second '%' makes the loop resume after it, so
            // that '%' cannot start another marker.
            result += '%';
            i = j;
            continue;
        } else {
            // Any other byte after '%' (as in "%s" or "%2d") copies only the '%' and resumes at
            // the next byte. The rest of the would-be marker then comes out unchanged.
            result += format[i];
            continue;
        }
        // A marker with no matching argument is dropped. "%@ and %@" with the single argument "a"
        // gives "a and ".
        if (index < values.size()) {
            result += values[index];
        }
        // Mixing both kinds: "%2$@ %@" with {"a", "b"} gives "b a", because index 1 differs from
        // next 0, so the plain marker still takes index 0. "%1$@ %@" gives "a b", because index 0
        // equals next and moves it to 1.
        if (index == next) {
            ++next;
        }
        // j is the first byte after the marker; the loop's ++i brings i there.
        i = j - 1;
    }
    return result;
}

}  // namespace orvane::platform
