# The friend in Stop at 9: joins the party of rejoin_master.qbs, leaves the lobby, joins again once
# the creator has seen it leave, then stops late, so the creator wins.
expect-active NicknamePanel
type NickNameText Bob
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click JoinPartyButton
type-file JoiPartcCodeField party_code.txt 60
click JoinButton
expect-active GenerateCodePanel 15
wait 1
click LeavePartyButton
expect-active main_menu_screen 10
click OnlineButton
expect-active MultiplayerManiMenu 15
click JoinPartyButton
type-file JoiPartcCodeField rejoin_code.txt 60
click JoinButton
expect-active GenerateCodePanel 15
expect-active Game_play_screen 60
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Bob$
expect-hidden CountDownTimerObject 10
wait 10.5
click StopButton
expect-active ResultsPanel 60
expect-active YoulosePanel
expect-text ResultsText "^Ann Time Is : .*\nBob Time Is : "
save-text ResultsText friend_results.txt
quit
