// The conversion prompt and the About box, created from their real templates.
#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

// ---- Conversion prompt -----------------------------------------------------------------------------------

TEST(ConversionPrompt, OnlyYesAndNoEndIt)
{
    OwnerWindow owner;
    for (int answer : {IDYES, IDNO}) {
        int turns = 0;
        // Two expectations are queued for one prompt: this one inspects it and tries the ways out
        // that must not work, the next one gives the real answer to the prompt left open.
        pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
            ++turns;
            EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDYES)), Text(TextId::Yes));
            EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDNO)), Text(TextId::No));
            EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_CONVERT_NOTE)), Text(TextId::ConvertSecondNote));
            // Escape and the close box leave it open.
            SendMessageW(w.window, WM_COMMAND, IDCANCEL, 0);
            SendMessageW(w.window, WM_CLOSE, 0, 0);
            // Both messages were sent, not posted, so they have been dealt with by now and a
            // prompt that gave in to either would show it here.
            EXPECT_TRUE(IsWindowVisible(w.window));
        });
        pbtest::Modal().Expect(answer);
        CConvertPhonebookDlg prompt;
        EXPECT_EQ(prompt.Run(owner.window, false), answer);
        // Shows that the checks above really ran, and just once for each prompt.
        EXPECT_EQ(turns, 1);
    }
}

// The second paragraph starts at the first one's left edge (the template puts it 6 dialog units apart),
// below its last line, in both reading orders.
TEST(ConversionPrompt, ParagraphsShareTheirLeftEdge)
{
    OwnerWindow owner;
    // The expectations are the same for both orders, with left and right not exchanged.
    for (const bool rightToLeft : {false, true}) {
        pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
            const RECT message = PlaceOf(GetDlgItem(w.window, IDC_CONVERT_MESSAGE));
            const RECT note = PlaceOf(GetDlgItem(w.window, IDC_CONVERT_NOTE));
            EXPECT_EQ(note.left, message.left);
            EXPECT_EQ(note.right, message.right);
            EXPECT_GT(note.top, message.top);
            RECT templateNote{45, 63, 45 + 192, 63 + 54};
            // Converts dialog units to pixels with the dialog's own font, so the numbers hold at
            // any scaling. The note may start higher than in the template, but its bottom stays at
            // 63 + 54 = 117 units: it gains height and does not just move up.
            MapDialogRect(w.window, &templateNote);
            EXPECT_LE(note.top, templateNote.top);
            EXPECT_EQ(note.bottom, templateNote.bottom);
        });
        pbtest::Modal().Expect(IDNO);
        CConvertPhonebookDlg prompt;
        EXPECT_EQ(prompt.Run(owner.window, rightToLeft), IDNO);
    }
}

// ---- About box -------------------------------------------------------------------------------------------

TEST(AboutBox, ShowsItsTextsAndEndsByItsButtonEnterEscapeOrTheCloseBox)
{
    OwnerWindow owner;
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::AboutTitle));
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_ABOUT_NAME)), Text(TextId::ApplicationName));
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_ABOUT_VERSION)),
                  Text(TextId::VersionLabel) + L" " + CAboutDlg::kVersionText);
        const std::wstring rights = pbtest::WindowText(GetDlgItem(w.window, IDC_ABOUT_RIGHTS));
        // Only the years are looked for, as the line holds other text around them.
        EXPECT_NE(rights.find(CAboutDlg::kRightsYears), std::wstring::npos) << rights;
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_ABOUT_TRADEMARK)), Text(TextId::TrademarkNotice));
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDOK)), Text(TextId::MessageButton));
        // A static control without a bitmap answers 0.
        EXPECT_NE(SendDlgItemMessageW(w.window, IDC_ABOUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        // The picture fills the whole box.
        RECT client{};
        GetClientRect(w.window, &client);
        const RECT picture = PlaceOf(GetDlgItem(w.window, IDC_ABOUT_PICTURE));
        EXPECT_EQ(picture.left, 0);
        EXPECT_EQ(picture.top, 0);
        EXPECT_EQ(picture.right, client.right);
        EXPECT_EQ(picture.bottom, client.bottom);

        // The name sits with its bottom edge where the template's box ended (15,81 + 29 dialog units).
        RECT box{15, 81, 15 + 300, 81 + 29};
        MapDialogRect(w.window, &box);
        RECT name{};
        GetWindowRect(GetDlgItem(w.window, IDC_ABOUT_NAME), &name);
        // From screen to client coordinates; a RECT is converted as its two corner points, hence
        // the 2.
        MapWindowPoints(nullptr, w.window, reinterpret_cast<POINT*>(&name), 2);
        EXPECT_EQ(name.bottom, box.bottom);
        EXPECT_EQ(name.left, box.left);
        // The height follows from the font, so it is only held between loose limits in pixels,
        // while the bottom edge must match exactly: 81 + 29 = 110 units.
        EXPECT_LT(name.bottom - name.top, box.bottom - box.top + 40);
        EXPECT_GT(name.bottom - name.top, 10);

        // Escape closes it, as the button does.
        SendMessageW(w.window, WM_COMMAND, IDCANCEL, 0);
    });
    // The box reports IDOK even though it was ended by IDCANCEL, so a caller cannot tell the ways
    // of closing it apart.
    EXPECT_EQ(CAboutDlg::Run(owner.window, false), IDOK);

    // The first box is gone, so the close box needs a run of its own.
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) { SendMessageW(w.window, WM_CLOSE, 0, 0); });
    EXPECT_EQ(CAboutDlg::Run(owner.window, false), IDOK);
}

TEST(AboutBox, StaticsArePaintedWhiteInTheirFonts)
{
    OwnerWindow owner;
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        HDC dc = GetDC(w.window);
        // Sends the box the message a static control sends before it paints, but with the test's
        // own device context. The colour, background mode and font that the box selects stay in
        // that context and can be read back afterwards.
        auto fontOf = [&](int id) {
            SendMessageW(w.window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                         reinterpret_cast<LPARAM>(GetDlgItem(w.window, id)));
            EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 255));
            EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
            LOGFONTW font{};
            GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
            return font;
        };
        const LOGFONTW name = fontOf(IDC_ABOUT_NAME);
        const LOGFONTW version = fontOf(IDC_ABOUT_VERSION);
        const LOGFONTW rights = fontOf(IDC_ABOUT_RIGHTS);
        // Has to be read before the next fontOf call, which selects its font into the same
        // context.
        const HGDIOBJ rightsFont = GetCurrentObject(dc, OBJ_FONT);
        fontOf(IDC_ABOUT_TRADEMARK);
        // Compares handles, not descriptions: two equal fonts created separately would fail.
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), rightsFont) << "one shared text font";
        EXPECT_EQ(std::wstring(name.lfFaceName), L"Arial");
        EXPECT_EQ(name.lfWeight, FW_BOLD);
        EXPECT_EQ(version.lfWeight, FW_BOLD);
        EXPECT_EQ(rights.lfWeight, FW_NORMAL);
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        // Points to pixels: 24 points at 96 dpi are 24 * 96 / 72 = 32, so lfHeight is -32. The
        // minus sign asks for the height of the characters without the internal leading.
        EXPECT_EQ(name.lfHeight, -MulDiv(24, dpi, 72));
        EXPECT_EQ(version.lfHeight, -MulDiv(10, dpi, 72));
        EXPECT_EQ(rights.lfHeight, -MulDiv(9, dpi, 72));
        // The context is given back before Enter ends the box and its window goes.
        ReleaseDC(w.window, dc);
        pbtest::PressKey(w.window, VK_RETURN);
    });
    EXPECT_EQ(CAboutDlg::Run(owner.window, false), IDOK);
}

}  // namespace
