# Helix jump online, the party creator: leaves its tower alone while the friend turns its own and
# drops its ball to the bottom, so the friend wins; both sides show the same result. Then it
# accepts the friend's replay and leaves during the new match.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click CreatePartyButton
expect-active GenerateCodePanel 15
expect-text PartyNametext ^[A-Z0-9]{6}$
save-text PartyNametext party_code.txt
expect-active CountDownpanel 60
screenshot helix_jump_online_lobby.png
expect-active Game_play_screen 40
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText "^Bartholomew Ringspinners$"
expect-text CountDownText ^GO!$ 20
expect-hidden CountDownTimerObject 3
expect-text Player_2_TimeText ^[1-9][0-9]*$ 60
screenshot helix_jump_online_play.png
expect-active ResultsPanel 120
expect-active YoulosePanel
expect-text GameTimeText ^40$
screenshot helix_jump_online_master.png
save-text ResultsText master_results.txt
expect-file-text ResultsText friend_results.txt 120
expect-active ReplayRequestRecieved 120
screenshot helix_jump_online_request.png
click AcceptButton
expect-hidden ResultsPanel 10
expect-text CountDownText ^GO!$ 20
expect-hidden CountDownTimerObject 3
click MatchMenuButton
expect-active GameButtons 15
quit
