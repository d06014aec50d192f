# Started with --join CODE: once the nickname is saved the app itself goes online, opens the join
# panel, types the code and joins; this script only watches it happen.
expect-active NicknamePanel
type NickNameText Bob
click SaveNameButton
expect-active GenerateCodePanel 30
expect-text PartyNametext "^[A-Z0-9]{6}$"
expect-active Game_play_screen 40
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Bob$
quit
