# The hub on a first start: the advert question, the nickname, the sound switch, a game and back.
#   quillbox --headless --layout-check --script app/scripts/hub.qbs
expect-active GDPRPanel
click DeclineButton
expect-active NicknamePanel
type NickNameText Annabel-Lee Marchbanks
click SaveNameButton
expect-hidden NicknamePanel
expect-text PlayerNameText "^Annabel-Lee Marchbanks$" 0
click SoundButton
click SoundButton
screenshot hub.png
click Game10Button
expect-active LoadingScreen 0
expect-active main_menu_screen 5
click ExitButton
expect-active PlayerCard 5
quit
